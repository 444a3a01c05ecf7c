export const TIPO_DOWNLOAD = "application/vnd.google-earth.kmz";

/** Hands a produced file to the web view's download handling. */
export function baixarArquivo(nomeArquivo: string, bytes: Uint8Array): void {
  const blob = new Blob([bytes as BlobPart], { type: TIPO_DOWNLOAD });
  const url = URL.createObjectURL(blob);
  const link = document.createElement("a");
  link.href = url;
  link.download = nomeArquivo;
  document.body.appendChild(link);
  link.click();
  link.remove();
  URL.revokeObjectURL(url);
}
