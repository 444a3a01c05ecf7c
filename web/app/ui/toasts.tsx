import { Toaster } from "sonner";

/** The one toast container, mounted inside the signed-in shell. */
export function ContainerToasts() {
  return (
    <Toaster
      position="bottom-right"
      richColors
      closeButton
      toastOptions={{ classNames: { toast: "rounded-lg border bg-card text-foreground shadow-lg" } }}
    />
  );
}
