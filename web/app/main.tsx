import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { Aplicacao } from "./Aplicacao";
import { iniciarLeitorPdf } from "../analises/leitorLaudoPdf";
import "./index.css";

const raiz = document.getElementById("root");
if (!raiz) throw new Error("Elemento raiz #root não encontrado no index.html");

iniciarLeitorPdf();

createRoot(raiz).render(
  <StrictMode>
    <Aplicacao />
  </StrictMode>,
);
