import { useLayoutEffect, useRef, type ReactNode } from "react";
import { ChevronDown } from "lucide-react";
import { cn } from "../app/ui";

interface Dono {
  id: string;
  nome: string;
}

interface Props {
  valor: string;
  onValor(v: string): void;
  donos: readonly Dono[];
}

// The browser's own select: the kit's select re-sorts every item it holds each time it opens, which took
// seconds with 5,000 producers and tens of seconds with 10,000 farms; the native list opens at once and
// still jumps to a name as it is typed. The owners' options are made with the DOM in one fragment, after
// the fixed ones React renders: React placing tens of thousands of new options one by one took seconds
// (each new sibling searches those after it), most of the farms page's load with 50,000 producers.
function SelecaoNativa({
  id,
  rotulo,
  valor,
  onValor,
  className,
  donos,
  children,
}: { id?: string; rotulo?: string; valor: string; onValor(v: string): void; className?: string; donos: readonly Dono[]; children: ReactNode }) {
  const ref = useRef<HTMLSelectElement>(null);
  const valorAtual = useRef(valor);
  valorAtual.current = valor;
  useLayoutEffect(() => {
    const select = ref.current!;
    select.length = select.querySelectorAll("option:not([data-dono])").length;
    const opcoes = document.createDocumentFragment();
    for (const d of donos) {
      const opcao = document.createElement("option");
      opcao.value = d.id;
      opcao.textContent = d.nome;
      opcao.dataset.dono = "";
      opcoes.append(opcao);
    }
    select.append(opcoes);
    select.value = valorAtual.current;
  }, [donos]);
  return (
    <div className={cn("relative", className)}>
      <select
        ref={ref}
        id={id}
        aria-label={rotulo}
        value={valor}
        onChange={(e) => onValor(e.target.value)}
        className="h-10 w-full cursor-pointer appearance-none truncate rounded-md border border-input bg-card py-2 pl-3 pr-9 text-sm shadow-sm focus:border-ring focus:outline-none focus:ring-2 focus:ring-ring/30 disabled:cursor-not-allowed disabled:opacity-50"
      >
        {children}
      </select>
      <ChevronDown className="pointer-events-none absolute right-3 top-1/2 h-4 w-4 -translate-y-1/2 opacity-60" />
    </div>
  );
}

/** The owner filter beside a list's search: "all" first, then one entry per owner. */
export function FiltroDono({ valor, onValor, donos, todos, rotuloTodos }: Props & { todos: string; rotuloTodos: string }) {
  return (
    <SelecaoNativa rotulo={rotuloTodos} valor={valor} onValor={onValor} className="w-[230px]" donos={donos}>
      <option value={todos}>{rotuloTodos}</option>
    </SelecaoNativa>
  );
}

/** The owner picker of a farm or field form; the placeholder shows while none is chosen. */
export function SeletorDono({ id, valor, onValor, donos, placeholder }: Props & { id: string; placeholder: string }) {
  return (
    <SelecaoNativa id={id} valor={valor} onValor={onValor} donos={donos}>
      <option value="" disabled hidden>
        {placeholder}
      </option>
    </SelecaoNativa>
  );
}
