import { Building2, LogOut } from "lucide-react";
import { useAuth } from "../../api/sessao";
import { DICIONARIO_UI } from "../textos/dicionario";
import { Button, Card, CardContent } from "../ui";

/** What a signed-in user who belongs to no organisation sees. */
export function SemOrganizacao() {
  const { sessao, logout } = useAuth();
  return (
    <Card className="mx-auto max-w-lg">
      <CardContent className="flex flex-col items-center gap-4 p-10 text-center">
        <div className="flex h-14 w-14 items-center justify-center rounded-2xl bg-primary/10 text-primary">
          <Building2 className="h-7 w-7" />
        </div>
        <h2 className="text-lg font-semibold">Sua conta ainda não pertence a nenhuma organização</h2>
        <p className="text-sm text-muted-foreground">
          A conta {sessao?.email} não faz parte de nenhuma equipe no momento. Peça ao administrador da sua organização que
          inclua você na equipe e entre de novo.
        </p>
        <Button variant="outline" onClick={logout}>
          <LogOut />
          {DICIONARIO_UI.shell.sair}
        </Button>
      </CardContent>
    </Card>
  );
}
