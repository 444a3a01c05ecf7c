declare module "shpjs" {
  export function parseShp(shp: DataView, prj?: string): unknown[];
}
