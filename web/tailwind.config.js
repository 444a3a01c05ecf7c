import animate from "tailwindcss-animate";
import { fileURLToPath } from "node:url";

const raiz = fileURLToPath(new URL(".", import.meta.url));

/** @type {import('tailwindcss').Config} */
export default {
  content: [raiz + "index.html", raiz + "**/*.{ts,tsx}"],
  theme: { extend: {} },
  plugins: [animate],
};
