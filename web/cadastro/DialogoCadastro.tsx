import { useState, type ReactNode } from "react";
import { Loader2 } from "lucide-react";
import { toast } from "sonner";
import { textos } from "../app/textos/textos";
import { Button, Dialog, DialogContent, DialogFooter, DialogHeader, DialogTitle } from "../app/ui";
import { mensagemErro } from "./erros";

export interface DialogoCadastroProps {
  aberto: boolean;
  titulo: string;
  podeSalvar: boolean;
  onOpenChange(aberto: boolean): void;
  onSalvar(): Promise<void>;
  children: ReactNode;
  /** Classes of the panel (a long form scrolls inside it). */
  className?: string;
  /** Texts of the two buttons, when a screen has its own keys for them. */
  rotulos?: { cancelar: string; salvar: string };
}

const ROTULOS = { cancelar: textos.cadCancelar, salvar: textos.cadSalvar };

/** The form dialog of the register pages: closes when the save succeeds, keeps the values when it fails. */
export function DialogoCadastro({ aberto, titulo, podeSalvar, onOpenChange, onSalvar, children, className, rotulos = ROTULOS }: DialogoCadastroProps) {
  const [ocupado, setOcupado] = useState(false);

  async function salvar() {
    if (ocupado || !podeSalvar) return;
    setOcupado(true);
    try {
      await onSalvar();
      onOpenChange(false);
    } catch (erro) {
      toast.error(mensagemErro(erro));
    } finally {
      setOcupado(false);
    }
  }

  return (
    <Dialog open={aberto} onOpenChange={onOpenChange}>
      <DialogContent aria-describedby={undefined} className={className}>
        <DialogHeader>
          <DialogTitle>{titulo}</DialogTitle>
        </DialogHeader>
        <form
          className="space-y-4"
          onSubmit={(e) => {
            e.preventDefault();
            void salvar();
          }}
        >
          {children}
          <DialogFooter>
            <Button type="button" variant="outline" onClick={() => onOpenChange(false)}>
              {rotulos.cancelar}
            </Button>
            <Button type="submit" disabled={ocupado || !podeSalvar}>
              {ocupado && <Loader2 className="animate-spin" />}
              {rotulos.salvar}
            </Button>
          </DialogFooter>
        </form>
      </DialogContent>
    </Dialog>
  );
}
