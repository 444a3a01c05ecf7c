import { Plus } from "lucide-react";
import { Button } from "../app/ui";

/** The "new" button of a list page; when disabled its reason shows as the tooltip of a wrapper (a disabled button takes no pointer). */
export function BotaoNovo({ texto, onClick, bloqueio }: { texto: string; onClick(): void; bloqueio?: string | null }) {
  return (
    <span title={bloqueio ?? undefined}>
      <Button disabled={!!bloqueio} onClick={onClick}>
        <Plus />
        {texto}
      </Button>
    </span>
  );
}
