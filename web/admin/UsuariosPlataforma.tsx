import { EmConstrucao } from "../app/paginas/EmConstrucao";

export function UsuariosPlataforma() {
  return <EmConstrucao titulo="Usuários" />;
}
