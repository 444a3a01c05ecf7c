import { BYTES_MAXIMOS_LOGO, FORMATOS_LOGO, MSG_LOGO_COMPRIMENTO, MSG_LOGO_FORMATO, recusaDoLogo } from "../../api/logo";
import { textos } from "../textos/textos";

/** What the file input offers: the formats the logo rule takes. */
export const ACEITA_LOGO = FORMATOS_LOGO.map((f) => f.tipo).join(",");

/** A logo file as the logo rule judges it: its data URL to send, or the refusal to show. */
export type LogoLido = { dataUrl: string } | { recusa: string };

/**
 * Reads a chosen logo file and judges it by the logo rule; a file too large for the rule is
 * refused before it is read. Null when the file cannot be read.
 */
export async function lerLogo(arquivo: Blob): Promise<LogoLido | null> {
  if (arquivo.size > BYTES_MAXIMOS_LOGO) return { recusa: textos.perfilLogoGrande };
  let dataUrl: string;
  try {
    dataUrl = await lerComoDataUrl(arquivo);
  } catch {
    return null;
  }
  const recusa = recusaDoLogo(dataUrl);
  // The rule's refusals of a data URL, said of the file the user chose.
  if (recusa === MSG_LOGO_FORMATO) return { recusa: textos.perfilLogoTipo };
  if (recusa === MSG_LOGO_COMPRIMENTO) return { recusa: textos.perfilLogoGrande };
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
