// What the KML reader needs from a file before parsing: its text in the encoding it declares, and
// the addresses its NetworkLinks point to.
import { decodificadorDe, nomeCodificacao } from "./codificacao";
import { Falha } from "../app/comum/falha";

const mensagemCodificacao = (nome: string) =>
  `O arquivo KML declara a codificação de texto "${nome}", que o programa não lê. Salve-o em UTF-8 e importe de novo.`;

/** The text of an XML file: by its byte-order mark, else by the encoding its declaration names, else UTF-8. */
export function textoDoXml(bytes: Uint8Array): string {
  if (bytes[0] === 0xef && bytes[1] === 0xbb && bytes[2] === 0xbf) return new TextDecoder("utf-8").decode(bytes.subarray(3));
  if (bytes[0] === 0xff && bytes[1] === 0xfe) return new TextDecoder("utf-16le").decode(bytes.subarray(2));
  if (bytes[0] === 0xfe && bytes[1] === 0xff) return new TextDecoder("utf-16be").decode(bytes.subarray(2));
  const inicio = String.fromCharCode(...bytes.subarray(0, 200));
  const declarada = /^\s*<\?xml[^>]*?\sencoding\s*=\s*["']([^"']+)["']/.exec(inicio)?.[1];
  if (declarada === undefined) return new TextDecoder("utf-8").decode(bytes);
  const nome = nomeCodificacao(declarada);
  const decodificar = nome && decodificadorDe(nome);
  if (!decodificar) throw new Falha(mensagemCodificacao(declarada));
  return decodificar(bytes);
}

const ENTIDADES: Record<string, string> = { amp: "&", lt: "<", gt: ">", quot: '"', apos: "'" };

function semEscapes(texto: string): string {
  const cdata = /^<!\[CDATA\[([\s\S]*)\]\]>$/.exec(texto);
  if (cdata) return cdata[1];
  return texto.replace(/&(#x[0-9a-f]+|#\d+|\w+);/gi, (todo, nome: string) => {
    if (nome[0] === "#") {
      const codigo = nome[1] === "x" || nome[1] === "X" ? parseInt(nome.slice(2), 16) : Number(nome.slice(1));
      return codigo > 0 && codigo <= 0x10ffff ? String.fromCodePoint(codigo) : todo;
    }
    return ENTIDADES[nome] ?? todo;
  });
}

/** The href of every NetworkLink of a KML text, in document order. */
export function vinculosDoKml(texto: string): string[] {
  const enderecos: string[] = [];
  for (const bloco of texto.matchAll(/<(?:[\w-]+:)?NetworkLink[\s>][\s\S]*?<\/(?:[\w-]+:)?NetworkLink\s*>/g)) {
    const href = /<(?:[\w-]+:)?href\s*>([\s\S]*?)<\/(?:[\w-]+:)?href\s*>/.exec(bloco[0]);
    if (href) enderecos.push(semEscapes(href[1].trim()).trim());
  }
  return enderecos;
}

/** Number of Placemarks in a KML text, counted without parsing it. */
export function contarPlacemarks(texto: string): number {
  let n = 0;
  for (const _ of texto.matchAll(/<(?:[\w-]+:)?Placemark[\s>/]/g)) n++;
  return n;
}

/** Whether some coordinates of a KML text are written with decimal commas ("-47,5,-23,5"). */
export function temVirgulaDecimal(texto: string): boolean {
  // Such coordinates hold four integers joined by commas: a text without them anywhere has none.
  if (!/\d,[-+]?\d+,[-+]?\d+,[-+]?\d/.test(texto)) return false;
  for (const m of texto.matchAll(/<(?:[\w-]+:)?coordinates[^>]*>([^<]*)</g))
    if (/(?:^|\s)[-+]?\d+(?:,[-+]?\d+){3,}(?=\s|$)/.test(m[1])) return true;
  return false;
}

/** Whether a KML text holds an element of this name ("Polygon", "Point"), with or without a namespace prefix, found without parsing it. */
export function temElementoKml(texto: string, nome: string): boolean {
  return new RegExp(`<(?:[\\w-]+:)?${nome}[\\s>/]`).test(texto);
}
