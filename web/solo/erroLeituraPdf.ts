import { Falha } from "../app/comum/falha";

/** A PDF that could not be opened or read; the message is for the user. */
export class ErroLeituraPdf extends Falha {
  constructor(mensagem: string, opcoes?: { cause?: unknown }) {
    super(mensagem, opcoes);
    this.name = "ErroLeituraPdf";
  }
}
