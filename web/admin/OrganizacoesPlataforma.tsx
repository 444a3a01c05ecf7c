import { EmConstrucao } from "../app/paginas/EmConstrucao";

export function OrganizacoesPlataforma() {
  return <EmConstrucao titulo="Organizações" />;
}
