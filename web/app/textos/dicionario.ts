// Grouped text table: sign-in screen, shell, map legend and the analysis cards.
// The analysis cards add their remaining keys (and the export card its group) when they are built.

export const DICIONARIO_UI = {
  app: {
    name: "Lavrinox",
    tagline: "Mapas de aplicação a taxa variável",
    carregando: "Carregando…",
  },
  auth: {
    entrar: "Entrar",
    criarConta: "Criar conta",
    email: "E-mail",
    senha: "Senha",
    nome: "Seu nome",
    organizacao: "Nome da conta/organização",
    jaTenhoConta: "Já tenho conta",
    naoTenhoConta: "Não tenho conta",
    entrando: "Entrando…",
    criando: "Criando…",
    erro: "Não foi possível concluir:",
    semConexao: "Sem conexão com o servidor. Verifique se o serviço Lavrinox está em execução e tente de novo.",
  },
  shell: {
    sair: "Sair",
  },
  mapa: {
    legendaTitulo: "Dose",
  },
  laudo: {
    amostrasTitulo: (n: number) => (n === 1 ? "1 amostra extraída" : `${n} amostras extraídas`),
    semValor: "—",
  },
  recomendacoes: {
    semValor: "—",
  },
  pareamento: {
    resumo: (a: number, b: number) => `${a} de ${b} zonas ligadas`,
    gpsResumo: (a: number, t: number, e: number, c: number) =>
      `${a} zonas pareadas por GPS` +
      (t > 0 ? ` · ${t} ponto(s) fora de zona` : "") +
      (e > 0 ? ` · ${e} sem amostra no laudo` : "") +
      (c > 0 ? ` · ${c} em conflito` : ""),
    gpsConflitoAviso: (n: number) =>
      `${n} ponto(s) caíram numa zona que já tinha outra amostra — cada zona recebe UMA amostra (a última prevalece). Isso costuma indicar que o zoneamento está mais grosso que a amostragem. Sub-amostras da mesma amostra (mesmo identificador) não geram conflito.`,
  },
} as const;
