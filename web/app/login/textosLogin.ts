export type ModoLogin = "login" | "registro" | "esqueci" | "reset";

export const TITULOS_AUTENTICACAO: Readonly<Record<ModoLogin, { titulo: string; subtitulo: string }>> = {
  login: { titulo: "Bem-vindo de volta", subtitulo: "Entre para acessar seus mapas e análises." },
  registro: { titulo: "Crie sua conta", subtitulo: "Do laudo de solo ao mapa de aplicação em minutos." },
  esqueci: { titulo: "Recuperar senha", subtitulo: "Informe seu e-mail e enviaremos um link para redefinir a senha." },
  reset: { titulo: "Redefinir senha", subtitulo: "Escolha uma nova senha para sua conta." },
};

export const DESTAQUES_LOGIN: readonly string[] = [
  "Laudo de solo vira zonas de manejo",
  "Doses calculadas por zona, com seus produtos",
  "Exporta KMZ, shapefile e PDF direto pro campo",
];
