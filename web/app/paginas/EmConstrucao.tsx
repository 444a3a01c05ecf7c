import { Construction } from "lucide-react";
import { Card, CardContent } from "../ui";

/** Stand-in for a screen that is not built yet. */
export function EmConstrucao({ titulo }: { titulo: string }) {
  return (
    <Card>
      <CardContent className="flex flex-col items-center gap-3 p-10 text-center">
        <Construction className="h-8 w-8 text-muted-foreground" />
        <h2 className="text-lg font-semibold">{titulo}</h2>
        <p className="text-sm text-muted-foreground">Em construção — esta tela chega numa próxima versão do Lavrinox.</p>
      </CardContent>
    </Card>
  );
}
