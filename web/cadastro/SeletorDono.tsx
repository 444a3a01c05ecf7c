import { memo, type ReactNode } from "react";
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
// still jumps to a name as it is typed.
function SelecaoNativa({ id, rotulo, valor, onValor, className, children }: { id?: string; rotulo?: string; valor: string; onValor(v: string): void; className?: string; children: ReactNode }) {
  return (
    <div className={cn("relative", className)}>
      <select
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

// Thousands of options: rebuilt only when the owners change.
const OpcoesDono = memo(function OpcoesDono({ donos }: { donos: readonly Dono[] }) {
  return donos.map((d) => (
    <option key={d.id} value={d.id}>
      {d.nome}
    </option>
  ));
});

/** The owner filter beside a list's search: "all" first, then one entry per owner. */
export function FiltroDono({ valor, onValor, donos, todos, rotuloTodos }: Props & { todos: string; rotuloTodos: string }) {
  return (
    <SelecaoNativa rotulo={rotuloTodos} valor={valor} onValor={onValor} className="w-[230px]">
      <option value={todos}>{rotuloTodos}</option>
      <OpcoesDono donos={donos} />
    </SelecaoNativa>
  );
}

/** The owner picker of a farm or field form; the placeholder shows while none is chosen. */
export function SeletorDono({ id, valor, onValor, donos, placeholder }: Props & { id: string; placeholder: string }) {
  return (
    <SelecaoNativa id={id} valor={valor} onValor={onValor}>
      <option value="" disabled hidden>
        {placeholder}
      </option>
      <OpcoesDono donos={donos} />
    </SelecaoNativa>
  );
}
