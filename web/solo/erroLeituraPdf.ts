/** A PDF that could not be opened or read; the message is for the user. */
export class ErroLeituraPdf extends Error {
  constructor(mensagem: string, opcoes?: { cause?: unknown }) {
    super(mensagem, opcoes);
    this.name = "ErroLeituraPdf";
  }
}
