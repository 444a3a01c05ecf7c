import type { HTMLAttributes } from "react";
import { cva } from "class-variance-authority";
import { cn } from "./cn";

const variantesBadge = cva(
  "inline-flex items-center whitespace-nowrap rounded-full border px-2.5 py-0.5 text-xs font-semibold transition-colors",
  {
    variants: {
      variant: {
        default: "border-transparent bg-primary/[.12] text-primary",
        success: "border-transparent bg-primary/[.12] text-primary",
        secondary: "border-transparent bg-secondary text-secondary-foreground",
        outline: "text-foreground",
        warning: "border-transparent bg-amber-100 text-amber-700",
        muted: "border-border bg-muted text-muted-foreground",
      },
    },
    defaultVariants: { variant: "default" },
  },
);

export type VarianteBadge = "default" | "success" | "secondary" | "outline" | "warning" | "muted";

export interface BadgeProps extends HTMLAttributes<HTMLDivElement> {
  variant?: VarianteBadge | null;
}

export function Badge({ className, variant, ...props }: BadgeProps) {
  return <div className={cn(variantesBadge({ variant }), className)} {...props} />;
}
