import type { ChangeEvent, ReactNode } from "react";
import { Loader2 } from "lucide-react";
import { cn, variantesBotao } from "../app/ui";

/** An amber box for what the user should review. */
export function CaixaAviso({ children, className }: { children: ReactNode; className?: string }) {
  return <div className={cn("rounded-md border border-amber-300 bg-amber-50 p-3 text-sm text-amber-800", className)}>{children}</div>;
}

/** A red box for a failure, announced to assistive technology. */
export function CaixaErro({ children }: { children: ReactNode }) {
  return (
    <div role="alert" className="rounded-md border border-destructive/40 bg-destructive/10 p-3 text-sm text-destructive">
      {children}
    </div>
  );
}

export interface SeletorArquivoProps {
  rotulo: string;
  rotuloLendo: string;
  lendo: boolean;
  accept: string;
  multiple?: boolean;
  icone: ReactNode;
  pequeno?: boolean;
  onChange(evento: ChangeEvent<HTMLInputElement>): void;
}

/** A file picker that looks like a button and shows a spinner while its files are read. */
export function SeletorArquivo({ rotulo, rotuloLendo, lendo, accept, multiple, icone, pequeno, onChange }: SeletorArquivoProps) {
  return (
    <label
      className={cn(
        variantesBotao({ variant: "outline", size: pequeno ? "sm" : "default" }),
        "cursor-pointer",
        lendo && "pointer-events-none opacity-60",
      )}
    >
      {lendo ? <Loader2 className="animate-spin" /> : icone}
      {lendo ? rotuloLendo : rotulo}
      <input type="file" accept={accept} multiple={multiple} className="sr-only" disabled={lendo} onChange={onChange} />
    </label>
  );
}
