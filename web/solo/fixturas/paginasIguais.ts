// A long PDF for the tests of the page cap, in Node and in the desktop window.

/** A PDF of `paginas` pages that all show one content stream of 100 rows of text. */
export function paginasIguais(paginas: number): Uint8Array {
  const conteudo = Array.from({ length: 100 }, (_, l) => `BT /F1 7 Tf 40 ${800 - 7 * l} Td (Ca cmolc/dm3 2,4 0,3 3,9 linha ${l}) Tj ET`).join("\n");
  const objetos = [
    "<< /Type /Catalog /Pages 2 0 R >>",
    `<< /Type /Pages /Kids [${Array.from({ length: paginas }, (_, i) => `${i + 5} 0 R`).join(" ")}] /Count ${paginas} >>`,
    "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    `<< /Length ${conteudo.length} >>\nstream\n${conteudo}\nendstream`,
    ...Array.from({ length: paginas }, () => "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 3 0 R >> >> /Contents 4 0 R >>"),
  ];
  let texto = "%PDF-1.4\n";
  const posicoes = objetos.map((o, i) => {
    const p = texto.length;
    texto += `${i + 1} 0 obj\n${o}\nendobj\n`;
    return p;
  });
  const xref = texto.length;
  texto += `xref\n0 ${objetos.length + 1}\n0000000000 65535 f \n${posicoes.map((p) => `${String(p).padStart(10, "0")} 00000 n \n`).join("")}`;
  texto += `trailer\n<< /Size ${objetos.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return new TextEncoder().encode(texto);
}
