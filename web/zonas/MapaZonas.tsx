import { useEffect, useMemo, useRef } from "react";
import L from "leaflet";
import "leaflet/dist/leaflet.css";
import { MapContainer, TileLayer, useMap } from "react-leaflet";
import { URL_TILES_IMAGENS } from "../app/servicosExternos";
import { DICIONARIO_UI } from "../app/textos/dicionario";
import type { ClassesCor, Zona } from "../geo/tipos";
import { ATRIBUICAO_ESRI_COMPLETA, ZOOM_MAXIMO } from "./camadas";
import { acompanharCaixa, caixaVazia } from "./caixaMapa";
import { focarSemRolar } from "./foco";
import { CamadaRotulos } from "./camadaRotulos";
import { CamadaZonas } from "./camadaZonas";
import {
  ELEVACAO_ROTULO,
  ESTILO_HOVER,
  classesDaColoracao,
  colecaoDasZonas,
  corCss,
  enquadramento,
  estiloZona,
  rotulosDasZonas,
  tooltipZonaHtml,
  type ColecaoMapa,
  type FeicaoMapa,
} from "./mapaZonas";


const VISTA_INICIAL: [number, number] = [-14.5, -52];

export interface MapaZonasProps {
  resultado?: { zonas: Zona[] };
  coloracao?: { campo: string };
  onZonaClick?: (zonaId: string) => void;
  zonaSelecionadaId?: string;
  cheio?: boolean;
  /** The zones are on their way: the imagery waits for the view they are fitted to. */
  aguardandoZonas?: boolean;
}

/** Read-only map of a zone set, optionally coloured by a dose property. */
export function MapaZonas({ resultado, coloracao, onZonaClick, zonaSelecionadaId, cheio, aguardandoZonas }: MapaZonasProps) {
  const colecao = useMemo(() => colecaoDasZonas(resultado?.zonas), [resultado]);
  const campo = coloracao?.campo;
  const classes = useMemo(() => classesDaColoracao(resultado?.zonas, campo), [resultado, campo]);

  return (
    <div className="relative isolate w-full" style={{ height: cheio ? "100%" : 560 }}>
      <MapContainer center={VISTA_INICIAL} zoom={4} className="h-full w-full">
        <FocoSemRolar />
        <AcompanharCaixa />
        {colecao.features.length > 0 && (
          <>
            <AjustarLimites colecao={colecao} />
            <CamadaDasZonas
              colecao={colecao}
              classes={classes}
              campo={campo}
              selecionadaId={zonaSelecionadaId}
              onZonaClick={onZonaClick}
            />
            <RotulosZonas colecao={colecao} />
          </>
        )}
        {/* After the fit: tiles are asked for the fitted view only. */}
        {!aguardandoZonas && <TileLayer url={URL_TILES_IMAGENS} maxZoom={ZOOM_MAXIMO} attribution={ATRIBUICAO_ESRI_COMPLETA} />}
      </MapContainer>
      {classes && classes.classes.length > 0 && <LegendaDose titulo={campo || DICIONARIO_UI.mapa.legendaTitulo} classes={classes} />}
    </div>
  );
}

function FocoSemRolar() {
  const mapa = useMap();
  useEffect(() => focarSemRolar(mapa), [mapa]);
  return null;
}

/** Re-measures the map when its box changes size, and only then. */
function AcompanharCaixa() {
  const mapa = useMap();
  useEffect(() => acompanharCaixa(mapa), [mapa]);
  return null;
}

interface PropsCamada {
  colecao: ColecaoMapa;
  classes: ClassesCor | null;
  campo: string | undefined;
  selecionadaId: string | undefined;
  onZonaClick: ((zonaId: string) => void) | undefined;
}

const ehArea = (f: { geometry: { type?: string } | null }) =>
  !!f.geometry && (f.geometry.type === "Polygon" || f.geometry.type === "MultiPolygon");

type Anel = readonly (readonly number[])[];

/** A zone's rings, its parts' ones one after another (drawn and hit even-odd, as Leaflet's polygon). */
function aneisDaZona(f: FeicaoMapa): Anel[] {
  const g = f.geometry;
  return g.type === "Polygon" ? (g.coordinates as Anel[]) : (g.coordinates as Anel[][]).flat();
}

/** The zones layer: rebuilt when the zones, their colouring or their clickability change; a selection only restyles. */
function CamadaDasZonas({ colecao, classes, campo, selecionadaId, onZonaClick }: PropsCamada) {
  const mapa = useMap();
  const selecionada = useRef(selecionadaId);
  selecionada.current = selecionadaId;
  const clique = useRef(onZonaClick);
  clique.current = onZonaClick;
  const clicavel = onZonaClick !== undefined;
  const desenho = useRef<{ camada: CamadaZonas; feicoes: FeicaoMapa[]; porId: Map<string, number[]> } | null>(null);
  const pintada = useRef<string | undefined>(undefined);

  useEffect(() => {
    const feicoes = colecao.features.filter(ehArea);
    const estilo = (f: FeicaoMapa) => estiloZona(f.properties, classes, campo, selecionada.current);
    const porId = new Map<string, number[]>();
    feicoes.forEach((f, i) => {
      const id = String(f.properties.__zonaId);
      const daZona = porId.get(id);
      if (daZona) daZona.push(i);
      else porId.set(id, [i]);
    });
    const camada = new CamadaZonas(feicoes.map((f) => ({ id: String(f.properties.__zonaId), aneis: aneisDaZona(f), estilo: estilo(f) })));
    // One tooltip for the whole layer, told which zone the pointer is on.
    camada.bindTooltip(() => tooltipZonaHtml(feicoes[camada.alvo].properties, feicoes[camada.alvo].geometry, campo), {
      sticky: true,
      direction: "top",
      className: "tt-zona",
      opacity: 1,
    });
    camada.on("mouseover", () => camada.estilizar(camada.alvo, ESTILO_HOVER));
    camada.on("mouseout", () => camada.estilizar(camada.alvo, estilo(feicoes[camada.alvo])));
    if (clicavel)
      camada.on("click", () => {
        const zonaId = feicoes[camada.alvo].properties.__zonaId;
        if (zonaId !== undefined && zonaId !== null && zonaId !== "") clique.current?.(String(zonaId));
      });
    pintada.current = selecionada.current;
    if (pintada.current !== undefined) for (const i of porId.get(pintada.current) ?? []) camada.trazerParaFrente(i);
    camada.addTo(mapa);
    desenho.current = { camada, feicoes, porId };
    return () => {
      camada.remove();
    };
  }, [mapa, colecao, classes, campo, clicavel]);

  useEffect(() => {
    const d = desenho.current;
    if (!d || pintada.current === selecionadaId) return;
    const restaurar = (id: string | undefined) => {
      const indices = id === undefined ? [] : (d.porId.get(id) ?? []);
      for (const i of indices) d.camada.estilizar(i, estiloZona(d.feicoes[i].properties, classes, campo, selecionadaId));
      return indices;
    };
    restaurar(pintada.current);
    for (const i of restaurar(selecionadaId)) d.camada.trazerParaFrente(i);
    pintada.current = selecionadaId;
  }, [selecionadaId, classes, campo]);

  return null;
}

/** Zone numbers in the middle of each zone where they fit, letting the pointer through to the zone. */
export function RotulosZonas({ colecao }: { colecao: ColecaoMapa }) {
  const mapa = useMap();
  useEffect(() => {
    const camada = new CamadaRotulos(rotulosDasZonas(colecao), ELEVACAO_ROTULO).addTo(mapa);
    return () => {
      camada.remove();
    };
  }, [mapa, colecao]);
  return null;
}

/**
 * Fits the view to the zones when the set of zones changes (not when only their properties do),
 * with the size the map holds; a fit made while the box was empty is made again once it has a size.
 */
export function AjustarLimites({ colecao }: { colecao: ColecaoMapa }) {
  const mapa = useMap();
  const alvo = useMemo(() => enquadramento(colecao), [colecao]);
  const limites = useRef(alvo.limites);
  limites.current = alvo.limites;
  useEffect(() => {
    const ajustar = () => {
      const l = limites.current;
      if (!l) return;
      const caixa = L.latLngBounds([l[1], l[0]], [l[3], l[2]]);
      if (caixa.isValid()) mapa.fitBounds(caixa, { padding: [24, 24], animate: false });
    };
    const aoRedimensionar = (e: L.ResizeEvent) => {
      if (caixaVazia(e.oldSize)) ajustar();
    };
    ajustar();
    mapa.on("resize", aoRedimensionar);
    return () => {
      mapa.off("resize", aoRedimensionar);
    };
  }, [mapa, alvo.chave]);
  return null;
}

function LegendaDose({ titulo, classes }: { titulo: string; classes: ClassesCor }) {
  return (
    <div className="pointer-events-none absolute bottom-6 right-2 z-[1000] rounded-lg border bg-card/90 px-3 py-2 text-xs shadow">
      <div className="mb-1 max-w-[160px] truncate font-bold">{titulo}</div>
      {classes.classes.map((c, i) => (
        <div key={i} className="flex items-center gap-2 leading-5">
          <span className="inline-block h-3 w-[18px] border border-black/40" style={{ background: corCss(c.cor) }} />
          <span>
            {c.min.toFixed(1)} – {c.max.toFixed(1)}
          </span>
        </div>
      ))}
    </div>
  );
}
