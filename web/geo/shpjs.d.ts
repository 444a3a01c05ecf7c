declare module "shpjs" {
  export function parseShp(shp: DataView, prj?: string): unknown[];
  export function parseDbf(dbf: DataView, cpg?: string): unknown[];
}
