/** An image ready for the PDF writer. */
export interface ImagemRelatorio {
  /** PNG data URL for logos, JPEG for the snapshot. */
  dataUrl: string;
  /** Width and height in pixels. */
  w: number;
  h: number;
}

/** A snapshot being made: its size in pixels, known at once, and its image once made (null when it cannot be). */
export interface MapaPendente {
  w: number;
  h: number;
  imagem: Promise<ImagemRelatorio | null>;
}

/** One zone's row of the report's soil table: the surface values of its sample. */
export interface SoloZonaRelatorio {
  zona: string;
  ph?: number;
  v?: number;
  p?: number;
  k?: number;
  ca?: number;
  mg?: number;
  m?: number;
}

/** One season of the field-evolution report: its label and its soil values. */
export interface ItemEvolucao {
  rotulo: string;
  laudo: Partial<Record<string, number>>;
}
