import type { FormEvent } from "react";

// The form's own checks (required fields, the e-mail's form) speak the product's words:
// the web view's bubbles would otherwise use the engine's translation.
export const TEXTO_CAMPO_VAZIO = "Preencha este campo.";
export const TEXTO_EMAIL_INVALIDO = "Informe um endereço de e-mail válido.";

export function textoDeValidacao(validade: ValidityState): string {
  if (validade.valueMissing) return TEXTO_CAMPO_VAZIO;
  if (validade.typeMismatch) return TEXTO_EMAIL_INVALIDO;
  return "";
}

/** For the form's invalid events (caught on the way down): the field's message in pt-BR. */
export function aoCampoInvalido(evento: FormEvent<HTMLFormElement>): void {
  const campo = evento.target;
  if (!(campo instanceof HTMLInputElement)) return;
  campo.setCustomValidity("");
  campo.setCustomValidity(textoDeValidacao(campo.validity));
}

/** Typing clears the message, so the field is checked afresh. */
export function aoDigitarCampo(evento: FormEvent<HTMLFormElement>): void {
  if (evento.target instanceof HTMLInputElement) evento.target.setCustomValidity("");
}
