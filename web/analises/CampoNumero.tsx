import { useState, type ChangeEvent } from "react";
import { Input, cn } from "../app/ui";

export interface CampoNumeroProps {
  valor: number | undefined;
  /** A typed number, or null when the field is cleared; refused values never arrive here. */
  onValor(valor: number | null): void;
  /** The refusal text for a typed number, or null when it is accepted. */
  recusar?(valor: number): string | null;
  disabled?: boolean;
  placeholder?: string;
  "aria-label"?: string;
  id?: string;
  className?: string;
}

const MENSAGEM_INVALIDO = "Digite um número.";

/** A number input that keeps what is being typed and says why a value is refused. */
export function CampoNumero({ valor, onValor, recusar, disabled, placeholder, id, className, ...resto }: CampoNumeroProps) {
  const [digitando, setDigitando] = useState<string | null>(null);
  const [recusa, setRecusa] = useState<string | null>(null);

  function mudar(e: ChangeEvent<HTMLInputElement>) {
    const texto = e.target.value;
    setDigitando(texto);
    if (e.target.validity.badInput) return setRecusa(MENSAGEM_INVALIDO);
    if (texto.trim() === "") {
      setRecusa(null);
      return onValor(null);
    }
    const n = Number(texto);
    const motivo = !Number.isFinite(n) ? MENSAGEM_INVALIDO : (recusar?.(n) ?? null);
    setRecusa(motivo);
    if (motivo === null) onValor(n);
  }

  return (
    <div className={cn("space-y-1", className)}>
      <Input
        id={id}
        type="number"
        step="any"
        inputMode="decimal"
        className="h-8"
        aria-label={resto["aria-label"]}
        aria-invalid={recusa !== null || undefined}
        disabled={disabled}
        placeholder={placeholder}
        value={digitando ?? (valor === undefined ? "" : String(valor))}
        onChange={mudar}
        onBlur={() => {
          setDigitando(null);
          setRecusa(null);
        }}
      />
      {recusa && (
        <p role="alert" className="text-xs text-destructive">
          {recusa}
        </p>
      )}
    </div>
  );
}
