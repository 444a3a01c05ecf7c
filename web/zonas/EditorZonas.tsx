import { Suspense, lazy } from "react";
import { Skeleton } from "../app/ui";

// The editor's map and drawing libraries load with the page: they need a browser window to load at all.
const EditorZonasTela = lazy(() => import("./EditorZonasTela"));

/** Page where a field's zones are drawn, generated and saved as a zone set. */
export function EditorZonas() {
  return (
    <Suspense fallback={<Skeleton className="h-[80vh] w-full" />}>
      <EditorZonasTela />
    </Suspense>
  );
}
