// Registry, home and analyses-list screens in headless Chromium against a real service:
// what each role sees and may do, masks, filters, the zone KML, and the service's own refusals.
import { describe, expect, test } from "vitest";
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import type { Route } from "playwright-core";
import { guardarPar, parGuardado } from "./apoio/acoes";
import {
  BASE_DA_PAGINA,
  busca,
  cabecalhos,
  chamadas,
  clienteDe,
  dialogo,
  downloads,
  entrarComo,
  escolher,
  esperarLista,
  estatico,
  fecharToasts,
  fotografar,
  irPara,
  linha,
  linhas,
  pagina,
  portfolio,
  prepararPalco,
  sondar,
  principal,
  servico,
  tituloPagina,
  toast,
} from "./cadastro-palco";

prepararPalco();

// The owner pickers are the browser's own selects: the text shown is the chosen option's.
const escolhido = (select: ReturnType<typeof principal>) => select.evaluate((s) => (s as HTMLSelectElement).selectedOptions[0]?.text);

describe("producers page", () => {
  test("an agronomist creates a producer through the masks; the service stores the masked texts", async () => {
    await entrarComo("AGRONOMO", "/produtores");
    await esperarLista("8 produtores");
    expect(await tituloPagina().innerText()).toBe("Produtores");
    expect(await cabecalhos()).toEqual(["Nome", "CPF / CNPJ", "Telefone", "Ações"]);
    expect(await linha("Ana Paula Rezende").locator("td").nth(1).innerText()).toBe("—");
    // Edit buttons but no delete for an agronomist.
    expect(await principal().getByRole("button", { name: "Editar" }).count()).toBe(8);
    expect(await principal().getByRole("button", { name: "Excluir" }).count()).toBe(0);

    await principal().getByRole("button", { name: "Novo produtor" }).click();
    const d = dialogo("Novo produtor");
    const salvar = d.getByRole("button", { name: "Salvar" });
    await d.getByLabel("Nome").fill("   ");
    expect(await salvar.isDisabled()).toBe(true);
    await d.getByLabel("Nome").fill("Cooperativa Mista Alvorada");
    const doc = d.getByLabel("CPF / CNPJ");
    await doc.pressSequentially("11444777000161");
    expect(await doc.inputValue()).toBe("11.444.777/0001-61");
    for (let i = 0; i < 3; i++) await doc.press("Backspace");
    expect(await doc.inputValue()).toBe("114.447.770-00");
    await doc.fill("CNPJ 11.444.777/0001-61 (matriz, desde 1998)");
    expect(await doc.inputValue()).toBe("11.444.777/0001-61");
    const tel = d.getByLabel("Telefone");
    await tel.pressSequentially("6635441234");
    expect(await tel.inputValue()).toBe("(66) 3544-1234");
    await tel.press("End");
    await tel.pressSequentially("5");
    expect(await tel.inputValue()).toBe("(66) 35441-2345");
    await fotografar("produtores-dialogo.png");
    await salvar.click();
    await toast("Salvo").waitFor();
    await esperarLista("9 produtores");
    await d.waitFor({ state: "detached" });

    const lista = await portfolio.dono.producers.list.query();
    expect(lista.find((p) => p.nome === "Cooperativa Mista Alvorada")).toMatchObject({ documento: "11.444.777/0001-61", contato: "(66) 35441-2345" });
  });

  test("clearing CPF and phone in an edit removes the stored values; a search on the name finds the row", async () => {
    await busca().fill("  ALVORADA ");
    await sondar(() => linhas().count()).toBe(1);
    await linha("Alvorada").getByRole("button", { name: "Editar" }).click();
    const d = dialogo("Editar produtor");
    expect(await d.getByLabel("CPF / CNPJ").inputValue()).toBe("11.444.777/0001-61");
    await d.getByLabel("CPF / CNPJ").fill("");
    await d.getByLabel("Telefone").fill("");
    await d.getByRole("button", { name: "Salvar" }).click();
    await d.waitFor({ state: "detached" });
    await sondar(() => linha("Alvorada").locator("td").nth(1).innerText()).toBe("—");
    const guardado = (await portfolio.dono.producers.list.query()).find((p) => p.nome === "Cooperativa Mista Alvorada");
    expect(guardado?.documento ?? null).toBeNull();
    expect(guardado?.contato ?? null).toBeNull();
  });

  test("a refused save keeps the dialog open with what was typed and shows the service's message once", async () => {
    const recusar = (rota: Route) =>
      rota.fulfill({
        status: 400,
        headers: { "access-control-allow-origin": estatico.origem },
        json: { error: { message: "Informe o nome do produtor.", code: -32600, data: { code: "BAD_REQUEST" } } },
      });
    await pagina.route(BASE_DA_PAGINA + "/trpc/producers.create", recusar);
    await principal().getByRole("button", { name: "Novo produtor" }).click();
    const d = dialogo("Novo produtor");
    await d.getByLabel("Nome").fill("Produtor Recusado");
    await d.getByRole("button", { name: "Salvar" }).click();
    await toast("Informe o nome do produtor.").waitFor();
    expect(await d.getByLabel("Nome").inputValue()).toBe("Produtor Recusado");
    expect(await toast("Informe o nome do produtor.").count()).toBe(1);
    await pagina.unroute(BASE_DA_PAGINA + "/trpc/producers.create", recusar);
    // What was typed is let go only when the user says so.
    await d.getByRole("button", { name: "Cancelar" }).click();
    await pagina.getByRole("dialog", { name: "Sair sem salvar?" }).getByRole("button", { name: "Sair sem salvar" }).click();
    await d.waitFor({ state: "detached" });
    await fecharToasts();
  });

  test("an administrator deletes after the confirmation; a cancelled one calls nothing", async () => {
    await entrarComo("ADMIN", "/produtores");
    await esperarLista("9 produtores");
    const alvo = linha("Cooperativa Mista Alvorada");
    await alvo.getByRole("button", { name: "Excluir" }).click();
    const confirmacao = pagina.getByRole("dialog", { name: "Excluir este produtor?" });
    expect(await confirmacao.innerText()).toContain("Cooperativa Mista Alvorada");
    const antes = chamadas.length;
    await confirmacao.getByRole("button", { name: "Cancelar" }).click();
    await confirmacao.waitFor({ state: "detached" });
    expect(chamadas.slice(antes)).toEqual([]);

    await alvo.getByRole("button", { name: "Excluir" }).click();
    await confirmacao.getByRole("button", { name: "Excluir" }).click();
    await toast("Excluído").waitFor();
    await esperarLista("8 produtores");
    expect(chamadas.slice(antes)).toEqual(["producers.remove", "producers.list"]);
    await fotografar("produtores.png");
  });
});

describe("farms page", () => {
  test("the producer filter: a producer without farms gives the empty text, a search miss the list's own text", async () => {
    await entrarComo("AGRONOMO", "/fazendas");
    await esperarLista("9 fazendas");
    expect(await cabecalhos()).toEqual(["Nome", "Produtor", "Município", "UF", "Ações"]);
    expect(await linha("Sede").locator("td").nth(2).innerText()).toBe("—");
    const filtro = principal().getByRole("combobox", { name: "Todos os produtores" });
    await filtro.selectOption({ label: "Ana Paula Rezende" });
    await principal().getByText("Nenhuma fazenda cadastrada.").waitFor();
    await filtro.selectOption({ label: "Agropecuária Três Irmãos Ltda" });
    await sondar(() => linhas().count()).toBe(2);
    // The count is of every loaded farm, whatever the filter.
    expect(await principal().locator("h1 + p").innerText()).toBe("9 fazendas");
    await busca().fill("sorriso");
    await principal().getByText("Nada encontrado para o filtro.").waitFor();
    await filtro.selectOption({ label: "Todos os produtores" });
    await sondar(() => linhas().allInnerTexts()).toEqual([expect.stringContaining("Santa Rita")]);
    await busca().fill("");
  });

  test("a new farm starts with the filtered producer, sends an upper-case state, and an edit clears municipality and state", async () => {
    const filtro = principal().getByRole("combobox", { name: "Todos os produtores" });
    await filtro.selectOption({ label: "Maria Helena Schmidt" });
    await principal().getByRole("button", { name: "Nova fazenda" }).click();
    const d = dialogo("Nova fazenda");
    expect(await escolhido(d.getByLabel("Produtor"))).toBe("Maria Helena Schmidt");
    expect(await d.getByRole("button", { name: "Salvar" }).isDisabled()).toBe(true);
    await d.getByLabel("Nome").fill("  Estância Primavera ");
    await d.getByLabel("Município").fill("Toledo");
    await escolher(d.getByLabel("UF"), "PR");
    await fotografar("fazendas-dialogo.png");
    await d.getByRole("button", { name: "Salvar" }).click();
    await d.waitFor({ state: "detached" });
    await esperarLista("10 fazendas");
    let guardada = (await portfolio.dono.farms.list.query()).find((f) => f.nome === "Estância Primavera");
    expect(guardada).toMatchObject({ municipio: "Toledo", uf: "PR" });

    await linha("Estância Primavera").getByRole("button", { name: "Editar" }).click();
    const e = dialogo("Editar fazenda");
    await e.getByLabel("Município").fill("");
    await escolher(e.getByLabel("UF"), "—");
    await e.getByRole("button", { name: "Salvar" }).click();
    await e.waitFor({ state: "detached" });
    await sondar(() => linha("Estância Primavera").locator("td").nth(3).innerText()).toBe("—");
    guardada = (await portfolio.dono.farms.list.query()).find((f) => f.nome === "Estância Primavera");
    expect(guardada?.municipio ?? null).toBeNull();
    expect(guardada?.uf ?? null).toBeNull();
    await filtro.selectOption({ label: "Todos os produtores" });
    await fotografar("fazendas.png");
  });
});

describe("fields page", () => {
  test("columns, the KML button only where there are zones, and a new field in the filtered farm", async () => {
    await entrarComo("AGRONOMO", "/talhoes");
    await esperarLista("12 talhões");
    expect(await cabecalhos()).toEqual(["Nome", "Fazenda", "Produtor", "Zonas", "Área (ha)", "Ações"]);
    const pivo = linha("Pivô Central 1");
    expect((await pivo.locator("td").allInnerTexts()).slice(0, 5)).toEqual(["Pivô Central 1", "Boa Esperança", "João Carlos Bortolini", "—", "98,765"]);
    expect(await linha("Talhão 01").locator("td").nth(3).innerText()).toBe("4");
    await busca().fill("talhão");
    const comKml = await principal().locator("tbody tr").filter({ has: pagina.getByRole("button", { name: "Exportar KML" }) }).allInnerTexts();
    expect(comKml.map((t) => t.split("\t")[0])).toEqual(["Talhão 01", "Talhão 3/A"]);
    await busca().fill("");

    await principal().getByRole("combobox", { name: "Todas as fazendas" }).selectOption({ label: "Chapadão" });
    await sondar(() => linhas().count()).toBe(2);
    await principal().getByRole("button", { name: "Novo talhão" }).click();
    const d = dialogo("Novo talhão");
    expect(await escolhido(d.getByLabel("Fazenda"))).toBe("Chapadão");
    expect(await d.innerText()).toContain("Opcional — ao criar as zonas do talhão (aba Zonas), a área é calculada automaticamente do contorno.");
    await d.getByLabel("Nome").fill("Talhão 06");
    await d.getByRole("button", { name: "Salvar" }).click();
    await d.waitFor({ state: "detached" });
    await sondar(() => linhas().count()).toBe(3);
    const criado = (await portfolio.dono.fields.list.query()).find((t) => t.nome === "Talhão 06");
    expect(criado?.farm.nome).toBe("Chapadão");
    expect(criado?.areaHa ?? null).toBeNull();
    await principal().getByRole("combobox", { name: "Todas as fazendas" }).selectOption({ label: "Todas as fazendas" });
    await fotografar("talhoes.png");
  });

  test("the KML of a field's current zones opens in GDAL with one outline and one numbered point per zone", async () => {
    await busca().fill("3/A");
    const [download] = await Promise.all([
      pagina.waitForEvent("download"),
      linha("Talhão 3/A").getByRole("button", { name: "Exportar KML" }).click(),
    ]);
    expect(download.suggestedFilename()).toBe("Talh_o_3_A.kml");
    const arquivo = join(downloads, download.suggestedFilename());
    await download.saveAs(arquivo);
    const resumo = execFileSync("ogrinfo", ["-ro", "-al", "-so", arquivo], { encoding: "utf8" });
    expect([...resumo.matchAll(/Layer name: (.*)/g)].map((m) => m[1])).toEqual(["Perímetros", "Pontos de coleta"]);
    expect([...resumo.matchAll(/Feature Count: (\d+)/g)].map((m) => Number(m[1]))).toEqual([3, 3]);
    const pontos = execFileSync("ogrinfo", ["-ro", "-q", arquivo, "Pontos de coleta"], { encoding: "utf8" });
    expect([...pontos.matchAll(/Name \(String\) = (.*)/g)].map((m) => m[1])).toEqual(["3", "12", "3"]);
    const zonas = execFileSync("ogrinfo", ["-ro", "-q", arquivo, "Perímetros"], { encoding: "utf8" });
    expect([...zonas.matchAll(/Name \(String\) = (.*)/g)].map((m) => m[1])).toEqual(["Alta", "Zona 12", "Baixada"]);
  });

  test("a field whose zone set was emptied says so instead of downloading", async () => {
    const talhao = portfolio.talhoes.find((t) => t.nome === "Talhão 01")!;
    await portfolio.dono.zones.create.mutate({
      fieldId: talhao.id,
      nome: "Vazio",
      origem: "UPLOAD",
      geojson: { type: "FeatureCollection", features: [] },
      nZonas: 1,
      areaHa: 0,
    });
    let baixou = false;
    const aoBaixar = () => (baixou = true);
    pagina.on("download", aoBaixar);
    await pagina.reload();
    await esperarLista("13 talhões");
    await linha("Talhão 01").getByRole("button", { name: "Exportar KML" }).click();
    await toast("Este talhão não tem zonas para exportar.").waitFor();
    pagina.off("download", aoBaixar);
    expect(baixou).toBe(false);
    await fecharToasts();
  });

  test("Abrir opens the field's own page", async () => {
    const talhao = portfolio.talhoes.find((t) => t.nome === "Gleba 7")!;
    await linha("Gleba 7").getByRole("button", { name: "Abrir" }).click();
    await sondar(() => decodeURIComponent(new URL(pagina.url()).hash)).toBe("#/talhoes/" + talhao.id);
  });
});

describe("what each role sees and what the service refuses", () => {
  const recusa = async (chamada: Promise<unknown>) => {
    const erro = await chamada.then(
      () => null,
      (e: Error) => e,
    );
    expect(erro, "the service should have refused").not.toBeNull();
    return erro!.message;
  };

  test.each(["VISUALIZADOR", "OPERADOR"] as const)("%s: lists and search only; fields keep Abrir and the KML button", async (papel) => {
    await entrarComo(papel, "/produtores");
    await esperarLista(/\d+ produtores/);
    expect(await principal().getByRole("button", { name: "Novo produtor" }).count()).toBe(0);
    expect(await cabecalhos()).toEqual(["Nome", "CPF / CNPJ", "Telefone"]);
    await irPara("/fazendas");
    await esperarLista(/\d+ fazendas/);
    expect(await principal().getByRole("button", { name: "Nova fazenda" }).count()).toBe(0);
    expect(await cabecalhos()).toEqual(["Nome", "Produtor", "Município", "UF"]);
    await irPara("/talhoes");
    await esperarLista(/\d+ talhões/);
    expect(await principal().getByRole("button", { name: "Novo talhão" }).count()).toBe(0);
    await busca().fill("3/A");
    expect(await linha("Talhão 3/A").getByRole("button").allInnerTexts()).toEqual(["Abrir", ""]);
    expect(await linha("Talhão 3/A").getByRole("button").nth(1).getAttribute("title")).toBe("Exportar KML");
    expect(await principal().getByRole("button", { name: "Editar" }).count()).toBe(0);

    const eu = await clienteDe(papel);
    const fazenda = portfolio.fazendas[0];
    expect(await recusa(eu.producers.create.mutate({ nome: "Intruso" }))).toBeTruthy();
    expect(await recusa(eu.farms.update.mutate({ id: fazenda.id, nome: "Renomeada" }))).toBeTruthy();
    expect(await recusa(eu.fields.create.mutate({ farmId: fazenda.id, nome: "Intruso" }))).toBeTruthy();
  });

  test("AGRONOMO: the service refuses the deletions the page does not offer", async () => {
    const eu = await clienteDe("AGRONOMO");
    await recusa(eu.producers.remove.mutate({ id: portfolio.produtores[0].id }));
    await recusa(eu.farms.remove.mutate({ id: portfolio.fazendas[0].id }));
    await recusa(eu.fields.remove.mutate({ id: portfolio.talhoes[0].id }));
    expect((await portfolio.dono.producers.list.query()).some((p) => p.id === portfolio.produtores[0].id)).toBe(true);
  });

  test("ADMIN deletes a field from the page", async () => {
    await entrarComo("ADMIN", "/talhoes");
    await esperarLista("13 talhões");
    await linha("Talhão 06").getByRole("button", { name: "Excluir" }).click();
    const confirmacao = pagina.getByRole("dialog", { name: "Excluir este talhão?" });
    await confirmacao.getByRole("button", { name: "Excluir" }).click();
    await esperarLista("12 talhões");
    expect((await portfolio.dono.fields.list.query()).some((t) => t.nome === "Talhão 06")).toBe(false);
  });
});

describe("analyses list", () => {
  test("count, statuses, search by producer and the per-role buttons", async () => {
    await entrarComo("OPERADOR", "/analises");
    await esperarLista("8 análises");
    expect(await cabecalhos()).toEqual(["Análise", "Produtor / Fazenda", "Atualizado", "Status", "Ações"]);
    expect(await principal().getByRole("button", { name: "Nova análise" }).count()).toBe(0);
    expect(await principal().getByRole("button", { name: "Excluir" }).count()).toBe(0);
    const assinada = linha("Soja 24/25 — Talhão 01");
    expect(await assinada.locator("td").nth(1).innerText()).toBe("João Carlos Bortolini · Santa Rita");
    expect(await assinada.locator("td").nth(2).innerText()).toMatch(/^\d{2}\/\d{2}\/\d{4}$/);
    expect(await assinada.locator("td").nth(3).innerText()).toBe("Assinada");
    expect(await assinada.locator("td").nth(3).locator("svg").count()).toBe(1);
    expect(await linha("Milho safrinha").locator("td").nth(3).innerText()).toBe("Concluída");
    expect(await linha("Calagem Pivô").locator("td").nth(3).innerText()).toBe("Rascunho");
    await busca().fill("BORTOLINI");
    await sondar(() => linhas().count()).toBe(3);
    await busca().fill("");

    const eu = await clienteDe("OPERADOR");
    const alvo = portfolio.analises.find((a) => a.nome === "Cana — Talhão 12")!;
    await expect(eu.analyses.remove.mutate({ id: alvo.id })).rejects.toThrow();
    expect((await portfolio.dono.analyses.listAll.query()).some((a) => a.id === alvo.id)).toBe(true);
  });

  test("an agronomist deletes after the confirmation that names the analysis; Abrir opens the editor", async () => {
    await entrarComo("AGRONOMO", "/analises");
    await esperarLista("8 análises");
    await fotografar("analises.png");
    await linha("Cana — Talhão 12").getByRole("button", { name: "Excluir" }).click();
    const confirmacao = pagina.getByRole("dialog", { name: "Excluir análise?" });
    expect(await confirmacao.innerText()).toContain('Excluir a análise "Cana — Talhão 12"? Os arquivos gerados também serão removidos.');
    await confirmacao.getByRole("button", { name: "Excluir" }).click();
    await toast("Excluído").waitFor();
    await esperarLista("7 análises");
    const primeira = portfolio.analises.find((a) => a.nome === "Soja 24/25 — Talhão 01")!;
    await linha(primeira.nome).getByRole("button", { name: "Abrir" }).click();
    await sondar(() => new URL(pagina.url()).hash).toBe("#/analises/" + primeira.id);
  });

  test("an organisation without analyses sees the empty state, with Nova análise only for editors", async () => {
    const outra = await servico.cliente().auth.register.mutate({
      nome: "Helena Prado",
      email: "helena@agroprado.com.br",
      senha: "solo-fertil-1",
      organizacaoNome: "Agro Prado",
    });
    const c = servico.cliente(outra.accessToken);
    await c.org.createMember.mutate({ nome: "Leitor Prado", email: "leitor@agroprado.com.br", senha: "leitor-prado-1", role: "VISUALIZADOR" });
    await c.producers.create.mutate({ nome: "Prado Agropecuária" });
    const [p] = await c.producers.list.query();
    await c.farms.create.mutate({ producerId: p.id, nome: "Fazenda Prado", municipio: "Primavera do Leste", uf: "MT" });
    const [f] = await c.farms.list.query();
    await c.fields.create.mutate({ farmId: f.id, nome: "Talhão A" });

    await guardarPar(pagina, estatico.origem, parGuardado(outra));
    await pagina.goto(estatico.origem + "/#/analises");
    await principal().getByText("Nenhuma análise ainda").waitFor();
    expect(await principal().locator("h1 + p").innerText()).toBe("0 análises");
    expect(await principal().getByRole("button", { name: "Nova análise" }).count()).toBe(2);

    // The home page of that organisation: first steps with three done and the analysis step current.
    await irPara("/");
    await principal().getByText("Primeiros passos").waitFor();
    const passos = principal().locator("a[href^='#/']").filter({ hasText: /^\d\./ });
    expect(await passos.count()).toBe(4);
    expect(await principal().getByLabel("feito").count()).toBe(3);
    expect(await principal().locator("[aria-current=step]").innerText()).toContain("Faça sua primeira análise");
    expect(await principal().locator("[aria-current=step]").getAttribute("href")).toBe("#/analises/nova");
    expect(await principal().getByText("Análises recentes").count()).toBe(0);
    expect(await tituloPagina().innerText()).toBe("Olá, Helena");
    await fotografar("inicio-primeiros-passos.png");
  });
});

describe("home page", () => {
  test("greeting, counts, the six latest analyses and the call to action for an agronomist", async () => {
    await entrarComo("AGRONOMO", "/");
    await principal().getByText("Análises recentes").waitFor();
    expect(await tituloPagina().innerText()).toBe("Olá, Beatriz");
    const contagens = await principal().locator("a[href='#/produtores'], a[href='#/fazendas'], a[href='#/talhoes'], a[href='#/analises']").filter({ hasText: /\d/ }).allInnerTexts();
    const d = portfolio.dono;
    const [np, nf, nt, na] = await Promise.all([d.producers.list.query(), d.farms.list.query(), d.fields.list.query(), d.analyses.listAll.query()]);
    expect(contagens.map((t) => t.replace(/\s+/g, " ").trim())).toEqual([
      `${np.length} Produtores`,
      `${nf.length} Fazendas`,
      `${nt.length} Talhões`,
      `${na.length} Análises`,
    ]);
    const recentes = principal().locator("a[href^='#/analises/']").filter({ hasNotText: "Nova análise" });
    expect(await recentes.count()).toBe(6);
    const lista = await portfolio.dono.analyses.listAll.query();
    expect(await recentes.evaluateAll((as) => as.map((a) => a.getAttribute("href")))).toEqual(lista.slice(0, 6).map((a) => "#/analises/" + a.id));
    expect(await principal().getByRole("link", { name: /Nova análise/ }).getAttribute("href")).toBe("#/analises/nova");
    await fotografar("inicio.png");
  });

  test("a failed load shows the error state, never the first steps; Tentar novamente loads again", async () => {
    let falhar = true;
    const interromper = (rota: Route) => (falhar ? rota.abort("connectionrefused") : rota.fallback());
    await pagina.route(BASE_DA_PAGINA + "/trpc/analyses.listAll", interromper);
    await entrarComo("VISUALIZADOR", "/");
    await principal().getByRole("alert").waitFor();
    expect(await principal().getByRole("alert").innerText()).toContain("Não foi possível carregar o resumo da organização.");
    expect(await principal().getByText("Primeiros passos").count()).toBe(0);
    expect(await principal().getByRole("link", { name: /Nova análise/ }).count()).toBe(0);
    await fotografar("inicio-falha.png");
    falhar = false;
    await principal().getByRole("button", { name: "Tentar novamente" }).click();
    await principal().getByText("Análises recentes").waitFor();
    expect(await principal().getByRole("alert").count()).toBe(0);
    await pagina.unroute(BASE_DA_PAGINA + "/trpc/analyses.listAll", interromper);
  });
});
