import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "./index.css";

const raiz = document.getElementById("root");
if (!raiz) throw new Error("Elemento raiz #root não encontrado no index.html");

createRoot(raiz).render(
  <StrictMode>
    <main className="flex h-screen items-center justify-center text-2xl font-semibold text-emerald-800">
      Lavrinox
    </main>
  </StrictMode>,
);
