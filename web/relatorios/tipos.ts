/** An image ready for the PDF writer. */
export interface ImagemRelatorio {
  /** PNG data URL for logos, JPEG for the snapshot. */
  dataUrl: string;
  /** Width and height in pixels. */
  w: number;
  h: number;
}
