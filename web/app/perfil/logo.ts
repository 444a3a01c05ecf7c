import {
  BYTES_MAXIMOS_LOGO,
  FORMATOS_LOGO,
  KB_MAXIMOS_LOGO,
  MSG_LOGO_COMPRIMENTO,
  MSG_LOGO_FORMATO,
  NOMES_FORMATOS_LOGO,
  recusaDoLogo,
} from "../../api/logo";
import { textos } from "../textos/textos";

/** The dialog's logo texts, naming what the logo rule takes. */
export const TEXTOS_LOGO = Object.freeze({
  dica: textos.perfilLogoDica(NOMES_FORMATOS_LOGO, KB_MAXIMOS_LOGO),
  tipo: textos.perfilLogoTipo(NOMES_FORMATOS_LOGO),
  grande: textos.perfilLogoGrande(KB_MAXIMOS_LOGO),
});

/** What the file input offers: the formats the logo rule takes. */
export const ACEITA_LOGO = FORMATOS_LOGO.map((f) => f.tipo).join(",");

/** A logo file as the logo rule judges it: its data URL to send, or the refusal to show. */
export type LogoLido = { dataUrl: string } | { recusa: string };

/**
 * Reads a chosen logo file and judges it by the logo rule; a file too large for the rule is
 * refused before it is read. Null when the file cannot be read.
 */
export async function lerLogo(arquivo: Blob): Promise<LogoLido | null> {
  if (arquivo.size > BYTES_MAXIMOS_LOGO) return { recusa: TEXTOS_LOGO.grande };
  let dataUrl: string;
  try {
    dataUrl = await lerComoDataUrl(arquivo);
  } catch {
    return null;
  }
  const recusa = recusaDoLogo(dataUrl);
  // The rule's refusals of a data URL, said of the file the user chose.
  if (recusa === MSG_LOGO_FORMATO) return { recusa: TEXTOS_LOGO.tipo };
  if (recusa === MSG_LOGO_COMPRIMENTO) return { recusa: TEXTOS_LOGO.grande };
  return recusa ? { recusa } : { dataUrl };
}

function lerComoDataUrl(arquivo: Blob): Promise<string> {
  return new Promise((ok, falha) => {
    const leitor = new FileReader();
    leitor.onload = () => ok(String(leitor.result));
    leitor.onerror = () => falha(leitor.error);
    leitor.readAsDataURL(arquivo);
  });
}
