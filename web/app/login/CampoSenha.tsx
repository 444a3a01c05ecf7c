import { useState } from "react";
import { Eye, EyeOff } from "lucide-react";
import { Input } from "../ui";

export interface CampoSenhaProps {
  id: string;
  value: string;
  onChange: (valor: string) => void;
  autoComplete: string;
  placeholder?: string;
}

export function CampoSenha({ id, value, onChange, autoComplete, placeholder }: CampoSenhaProps) {
  const [visivel, setVisivel] = useState(false);
  return (
    <div className="relative">
      <Input
        id={id}
        type={visivel ? "text" : "password"}
        className="h-11 pr-10"
        value={value}
        onChange={(e) => onChange(e.target.value)}
        autoComplete={autoComplete}
        placeholder={placeholder}
        required
      />
      <button
        type="button"
        tabIndex={-1}
        aria-label={visivel ? "Ocultar senha" : "Mostrar senha"}
        onClick={() => setVisivel((v) => !v)}
        className="absolute right-0 top-0 flex h-11 w-10 items-center justify-center text-muted-foreground hover:text-foreground"
      >
        {visivel ? <EyeOff className="h-4 w-4" /> : <Eye className="h-4 w-4" />}
      </button>
    </div>
  );
}
