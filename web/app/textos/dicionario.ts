// Grouped text table: sign-in screen, shell, map legend and the analysis cards.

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
    titulo: "Laudo de análise de solo (PDF)",
    botaoSelecionar: "Selecionar laudo (PDF)…",
    lendo: "Lendo o laudo…",
    erroPrefixo: "Não foi possível ler o laudo:",
    proprietario: "Proprietário",
    propriedade: "Propriedade",
    municipio: "Município",
    amostrasTitulo: (n: number) => (n === 1 ? "1 amostra extraída" : `${n} amostras extraídas`),
    colNumero: "Nº Safrar",
    colIdentificacao: "Identificação",
    colTalhao: "Talhão",
    colProf: "Prof. (cm)",
    semValor: "—",
  },
  recomendacoes: {
    titulo: "Recomendações por amostra",
    instrucao: "Doses calculadas com as fórmulas padrão. Passe o mouse na dose para ver a memória de cálculo.",
    avisoRT: "⚠️ As fórmulas padrão são pontos de partida. Um responsável técnico (agrônomo) deve validar alvos e doses antes de aplicar.",
    colZona: "Amostra / zona",
    colTalhao: "Talhão",
    avisosTitulo: "Avisos a revisar",
    semValor: "—",
  },
  pareamento: {
    titulo: "Ligar amostras às zonas",
    instrucao: "Escolha o campo da geometria que identifica a amostra, ou ligue manualmente cada zona. O app nunca adivinha em silêncio.",
    precisaDeAmbos: "Carregue o laudo (PDF) e a geometria (shapefile/KML) para ligar as amostras às zonas.",
    campoLigacao: "Campo de ligação (DBF/atributo)",
    usarIdZona: "(usar o id da zona)",
    colZona: "Zona",
    colValor: "Valor do campo",
    colAmostra: "Amostra ligada",
    selecionar: "— selecionar —",
    resumo: (a: number, b: number) => `${a} de ${b} zonas ligadas`,
    amostrasSemZona: "Amostras sem zona",
    statusOk: "ligada",
    statusSemPar: "sem par",
    statusAmbiguo: "ambígua",
    gpsTitulo: "Pareamento automático por GPS",
    gpsDica: "Envie os pontos de coleta georreferenciados (shapefile/GeoJSON/KML). Cada amostra é ligada à zona que contém o ponto.",
    gpsEnviar: "Enviar pontos de coleta",
    gpsCarregando: "Lendo pontos…",
    gpsColuna: "Coluna com a identificação da amostra",
    gpsResumo: (a: number, t: number, e: number, c: number) =>
      `${a} zonas pareadas por GPS` +
      (t > 0 ? ` · ${t} ponto(s) fora de zona` : "") +
      (e > 0 ? ` · ${e} sem amostra no laudo` : "") +
      (c > 0 ? ` · ${c} em conflito` : ""),
    gpsConflitoAviso: (n: number) =>
      `${n} ponto(s) caíram numa zona que já tinha outra amostra — cada zona recebe UMA amostra (a última prevalece). Isso costuma indicar que o zoneamento está mais grosso que a amostragem. Sub-amostras da mesma amostra (mesmo identificador) não geram conflito.`,
  },
  exportacao: {
    titulo: "Exportar",
    talhao: "Nome do talhão (usado no nome do arquivo)",
    semCampos: "Nenhum campo numérico encontrado na geometria. Carregue um arquivo cujas zonas tenham um campo de dose.",
    gerando: "Gerando…",
    erroPrefixo: "Falha ao exportar:",
  },
} as const;
