declare module "virtual:fonte-relatorio" {
  /** DejaVu Sans, base64 of the cut-down TrueType file. */
  export const FONTE_NORMAL: string;
  /** DejaVu Sans Bold, base64 of the cut-down TrueType file. */
  export const FONTE_NEGRITO: string;
}
