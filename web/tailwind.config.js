import animate from "tailwindcss-animate";
import { fileURLToPath } from "node:url";

const raiz = fileURLToPath(new URL(".", import.meta.url));

const cor = (nome) => `hsl(var(--${nome}) / <alpha-value>)`;

/** @type {import('tailwindcss').Config} */
export default {
  content: [raiz + "index.html", raiz + "**/*.{ts,tsx}"],
  theme: {
    extend: {
      colors: {
        border: cor("border"),
        input: cor("input"),
        ring: cor("ring"),
        background: cor("background"),
        foreground: cor("foreground"),
        primary: { DEFAULT: cor("primary"), foreground: cor("primary-foreground") },
        secondary: { DEFAULT: cor("secondary"), foreground: cor("secondary-foreground") },
        destructive: { DEFAULT: cor("destructive"), foreground: cor("destructive-foreground") },
        muted: { DEFAULT: cor("muted"), foreground: cor("muted-foreground") },
        accent: { DEFAULT: cor("accent"), foreground: cor("accent-foreground") },
        popover: { DEFAULT: cor("popover"), foreground: cor("popover-foreground") },
        card: { DEFAULT: cor("card"), foreground: cor("card-foreground") },
      },
      borderRadius: {
        lg: "var(--radius)",
        md: "calc(var(--radius) - 2px)",
        sm: "calc(var(--radius) - 4px)",
        xl: ".75rem",
        "2xl": "1rem",
      },
    },
  },
  plugins: [animate],
};
