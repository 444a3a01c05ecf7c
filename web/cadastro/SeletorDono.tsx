import { useState } from "react";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "../app/ui";

interface Dono {
  id: string;
  nome: string;
}

interface Props {
  valor: string;
  onValor(v: string): void;
  donos: readonly Dono[];
}

// A closed select still renders its items to show the chosen one's text; with thousands of
// producers or farms that is most of a page's first render, so a closed list holds only the chosen item.
function ItensDono({ donos, valor, aberto }: { donos: readonly Dono[]; valor: string; aberto: boolean }) {
  const itens = aberto ? donos : donos.filter((d) => d.id === valor);
  return itens.map((d) => (
    <SelectItem key={d.id} value={d.id}>
      {d.nome}
    </SelectItem>
  ));
}

/** The owner filter beside a list's search: "all" first, then one entry per owner. */
export function FiltroDono({ valor, onValor, donos, todos, rotuloTodos }: Props & { todos: string; rotuloTodos: string }) {
  const [aberto, setAberto] = useState(false);
  return (
    <Select value={valor} onValueChange={onValor} open={aberto} onOpenChange={setAberto}>
      <SelectTrigger className="w-[230px]" aria-label={rotuloTodos}>
        <SelectValue />
      </SelectTrigger>
      <SelectContent>
        <SelectItem value={todos}>{rotuloTodos}</SelectItem>
        <ItensDono donos={donos} valor={valor} aberto={aberto} />
      </SelectContent>
    </Select>
  );
}

/** The owner picker of a farm or field form. */
export function SeletorDono({ id, valor, onValor, donos, placeholder }: Props & { id: string; placeholder: string }) {
  const [aberto, setAberto] = useState(false);
  return (
    <Select value={valor} onValueChange={onValor} open={aberto} onOpenChange={setAberto}>
      <SelectTrigger id={id}>
        <SelectValue placeholder={placeholder} />
      </SelectTrigger>
      <SelectContent>
        <ItensDono donos={donos} valor={valor} aberto={aberto} />
      </SelectContent>
    </Select>
  );
}
