// The same pages inside the desktop host's own window (its test build, WebKitGTK under a virtual
// display): route change to drawn rows and search keystrokes, and the web process's peak memory (PSS).
import { it } from "vitest";
import { abrirJanela } from "../../e2e/apoio/host";
import { amostrarPss } from "../../e2e/apoio/memoria";
import { carteira } from "./carteira";
import { MEDIDAS_NA_PAGINA, mediana, ms } from "./naPagina";
import { escolhidos, paginasDe, TAMANHOS } from "./paginas";

const RODADAS = Number(process.env.RODADAS ?? 3);

interface Medidas {
  [pagina: string]: { rota: number[]; teclas: number[] };
}

it("páginas de cadastro na janela do host", async () => {
  for (const tamanho of escolhidos(TAMANHOS)) {
    const { servico, tokens } = await carteira(tamanho);
    const paginas = paginasDe(tamanho);
    // The harness points the page's service address (and its security policy) at this run's service.
    const janela = await abrirJanela({
      servico: servico.base,
      scriptsIniciais: [
        `localStorage.setItem("lavrinox.accessToken", ${JSON.stringify(tokens.accessToken)});
        localStorage.setItem("lavrinox.refreshToken", ${JSON.stringify(tokens.refreshToken)});`,
        MEDIDAS_NA_PAGINA,
      ],
    });
    const pss = amostrarPss(janela.pid, 250);
    const script = `
      const paginas = ${JSON.stringify(paginas)};
      const medidas = {};
      for (const p of paginas) {
        medidas[p.nome] = { rota: [], teclas: [] };
        for (let r = 0; r < ${RODADAS}; r++) {
          const t = await window.medirRota(p.rota, p.pronto, p.titulo);
          if (!p.referencia) medidas[p.nome].rota.push(t);
          if (p.busca) medidas[p.nome].teclas.push(...(await window.medirBusca(p.busca)));
        }
      }
      return medidas;`;
    try {
      await janela.esperar(`return document.querySelector("main h1");`, 120000);
      const medidas = await janela.avaliar<Medidas>(script);
      console.log(`cadastro host — ${tamanho.rotulo} (pico de memória do processo web: ${pss.pico().toFixed(0)} MB PSS)`);
      for (const p of paginas) {
        const m = medidas[p.nome];
        const partes = [
          m.rota.length ? `rota → linhas ${ms(mediana(m.rota))}` : null,
          m.teclas.length ? `tecla na busca: mediana ${ms(mediana(m.teclas))}, máx ${ms(Math.max(...m.teclas))}` : null,
        ];
        console.log(`cadastro host   ${p.nome}: ${partes.filter(Boolean).join("; ")}`);
      }
    } finally {
      pss.parar();
      await janela.fechar();
      await servico.parar();
    }
  }
});
