import { createContext, useCallback, useContext, useRef, useState, type ReactNode } from "react";
import { Button, Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from "../ui";

export interface PedidoConfirmacao {
  titulo: string;
  descricao?: string;
  confirmar?: string;
  cancelar?: string;
  perigo?: boolean;
}

type Confirmar = (pedido: PedidoConfirmacao) => Promise<boolean>;

const ContextoConfirmacao = createContext<Confirmar | null>(null);

export function ConfirmProvider({ children }: { children: ReactNode }) {
  const [pedido, setPedido] = useState<PedidoConfirmacao | null>(null);
  const pendente = useRef<((resposta: boolean) => void) | null>(null);

  const responder = useCallback((resposta: boolean) => {
    const resolver = pendente.current;
    pendente.current = null;
    setPedido(null);
    resolver?.(resposta);
  }, []);

  const confirmar = useCallback<Confirmar>((novo) => {
    // A request that arrives while another is open answers the older one with false.
    pendente.current?.(false);
    return new Promise<boolean>((resolver) => {
      pendente.current = resolver;
      setPedido(novo);
    });
  }, []);

  return (
    <ContextoConfirmacao.Provider value={confirmar}>
      {children}
      <Dialog open={pedido !== null} onOpenChange={(aberto) => !aberto && responder(false)}>
        {pedido && (
          <DialogContent className="max-w-md" {...(pedido.descricao ? {} : { "aria-describedby": undefined })}>
            <DialogHeader>
              <DialogTitle>{pedido.titulo}</DialogTitle>
              {pedido.descricao && <DialogDescription>{pedido.descricao}</DialogDescription>}
            </DialogHeader>
            <DialogFooter>
              <Button variant="outline" onClick={() => responder(false)}>
                {pedido.cancelar ?? "Cancelar"}
              </Button>
              <Button variant={pedido.perigo ? "destructive" : "default"} onClick={() => responder(true)}>
                {pedido.confirmar ?? "Confirmar"}
              </Button>
            </DialogFooter>
          </DialogContent>
        )}
      </Dialog>
    </ContextoConfirmacao.Provider>
  );
}

export function useConfirm(): Confirmar {
  const confirmar = useContext(ContextoConfirmacao);
  if (!confirmar) throw new Error("useConfirm deve ser usado dentro de <ConfirmProvider>");
  return confirmar;
}
