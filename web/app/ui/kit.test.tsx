// @vitest-environment jsdom
import { afterEach, describe, expect, test } from "vitest";
import { createRef } from "react";
import { cleanup, render, screen } from "@testing-library/react";
import {
  Badge,
  Button,
  Card,
  Checkbox,
  Dialog,
  DialogContent,
  DialogDescription,
  DialogOverlay,
  DialogTitle,
  Input,
  Label,
  SelectContent,
  SelectItem,
  SelectTrigger,
  Table,
  TableRow,
  TabsContent,
  TabsList,
  TabsTrigger,
  cn,
} from ".";

afterEach(cleanup);

const classes = (el: Element) => el.className.split(/\s+/).filter(Boolean);

describe("cn", () => {
  test.each([
    [["pt-2", "p-4"], "p-4"],
    [["p-4", "pt-2"], "p-4 pt-2"],
    [["h-10", false, null, undefined, ["w-full", { "text-sm": true, hidden: false }], "h-8"], "w-full text-sm h-8"],
    [["bg-primary/[.12]", "bg-muted"], "bg-muted"],
  ])("%j → %j", (entrada, esperado) => {
    expect(cn(...entrada)).toBe(esperado);
  });
});

describe("a caller's class wins over the kit's", () => {
  test.each(["default", "sm", "lg", "icon"] as const)("Button of size %s with h-8", (size) => {
    render(<Button size={size} className="h-8" />);
    const altura = classes(screen.getByRole("button")).filter((c) => /^h-/.test(c));
    expect(altura).toEqual(["h-8"]);
  });

  test("DialogContent with max-w-md is no longer max-w-lg", () => {
    render(
      <Dialog open>
        <DialogContent className="max-w-md" aria-describedby={undefined}>
          <DialogTitle>Título</DialogTitle>
        </DialogContent>
      </Dialog>,
    );
    const painel = classes(screen.getByRole("dialog"));
    expect(painel).toContain("max-w-md");
    expect(painel).not.toContain("max-w-lg");
    expect(screen.getByRole("button", { name: "Fechar" })).toBeTruthy();
  });
});

describe("Dialog", () => {
  test("the panel is centred by its box, not by a transform the enter animation would move; no backdrop blur", () => {
    render(
      <Dialog open>
        <DialogContent aria-describedby={undefined}>
          <DialogTitle>Título</DialogTitle>
        </DialogContent>
      </Dialog>,
    );
    const painel = screen.getByRole("dialog");
    expect(classes(painel).filter((c) => /translate|^left-|^top-|^fixed$/.test(c))).toEqual([]);
    expect(classes(painel.parentElement!)).toEqual(expect.arrayContaining(["fixed", "inset-0", "flex", "items-center", "justify-center"]));
    const veu = document.querySelector("[data-state=open]:not([role=dialog])")!;
    expect(classes(veu)).toContain("bg-black/40");
    expect(classes(veu).filter((c) => c.startsWith("backdrop-"))).toEqual([]);
  });
});

describe("Badge", () => {
  const base = (el: Element) => classes(el).filter((c) => !/^(bg-|text-primary|border-transparent|border-border|text-foreground|text-muted|text-amber|text-secondary)/.test(c));

  test("without a variant it is the default look, and success looks the same", () => {
    render(
      <>
        <Badge>a</Badge>
        <Badge variant="default">b</Badge>
        <Badge variant="success">c</Badge>
      </>,
    );
    const [semVariante, padrao, sucesso] = ["a", "b", "c"].map((t) => screen.getByText(t).className);
    expect(semVariante).toBe(padrao);
    expect(sucesso).toBe(padrao);
    expect(classes(screen.getByText("a"))).toContain("bg-primary/[.12]");
  });

  test("an unknown variant adds nothing to the base pill", () => {
    render(<Badge variant={"rosa" as never}>x</Badge>);
    const el = screen.getByText("x");
    expect(classes(el)).toEqual(base(el));
    expect(classes(el)).toContain("rounded-full");
  });
});

test("Table: ref and className reach the table inside its scrolling border", () => {
  const ref = createRef<HTMLTableElement>();
  render(<Table ref={ref} className="min-w-[900px]" />);
  expect(ref.current?.tagName).toBe("TABLE");
  expect(classes(ref.current!)).toContain("min-w-[900px]");
  expect(classes(ref.current!.parentElement!)).toEqual(expect.arrayContaining(["overflow-x-auto", "rounded-lg", "border"]));
});

test.each([
  ["Button", Button],
  ["Input", Input],
  ["Label", Label],
  ["Checkbox", Checkbox],
  ["TabsList", TabsList],
  ["TabsTrigger", TabsTrigger],
  ["TabsContent", TabsContent],
  ["SelectTrigger", SelectTrigger],
  ["SelectContent", SelectContent],
  ["SelectItem", SelectItem],
  ["DialogContent", DialogContent],
  ["DialogTitle", DialogTitle],
  ["DialogOverlay", DialogOverlay],
  ["DialogDescription", DialogDescription],
  ["Card", Card],
  ["TableRow", TableRow],
] as const)("%s carries its display name", (nome, componente) => {
  expect((componente as { displayName?: string }).displayName).toBe(nome);
});
