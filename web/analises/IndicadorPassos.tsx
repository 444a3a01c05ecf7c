import { Fragment } from "react";
import { Check } from "lucide-react";
import { cn } from "../app/ui";

export interface IndicadorPassosProps {
  passos: readonly { chave: string; rotulo: string }[];
  atual: number;
  onIr(indice: number): void;
}

/** The wizard's steps in a row; the current one and those before it can be clicked. */
export function IndicadorPassos({ passos, atual, onIr }: IndicadorPassosProps) {
  return (
    <ol className="flex items-center">
      {passos.map((passo, i) => (
        <Fragment key={passo.chave}>
          {i > 0 && <li aria-hidden className={cn("mx-2 h-0.5 flex-1 rounded", i <= atual ? "bg-primary" : "bg-border")} />}
          <li>
            <button
              type="button"
              disabled={i > atual}
              aria-current={i === atual ? "step" : undefined}
              onClick={() => onIr(i)}
              className="flex items-center gap-2 text-sm disabled:cursor-not-allowed"
            >
              <span
                className={cn(
                  "flex h-8 w-8 items-center justify-center rounded-full border text-xs font-semibold",
                  i < atual && "border-primary bg-primary text-primary-foreground",
                  i === atual && "border-primary text-primary",
                  i > atual && "text-muted-foreground",
                )}
              >
                {i < atual ? <Check className="h-4 w-4" /> : i + 1}
              </span>
              <span className={cn("hidden sm:inline", i === atual ? "font-semibold" : "text-muted-foreground")}>{passo.rotulo}</span>
            </button>
          </li>
        </Fragment>
      ))}
    </ol>
  );
}
