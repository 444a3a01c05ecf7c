import { clsx, type ClassValue } from "clsx";
import { twMerge } from "tailwind-merge";

/** Joins class values; of two conflicting utility classes the later wins. */
export function cn(...valores: ClassValue[]): string {
  return twMerge(clsx(valores));
}
