import { Suspense, lazy } from "react";
import { Skeleton } from "../app/ui";

// The tab's map library loads with the tab: it needs a browser window to load at all.
const AbaAmostragemTela = lazy(() => import("./AbaAmostragemTela"));

/** The field page's sampling plan tab. */
export function AbaAmostragem(props: { fieldId: string; talhaoNome: string }) {
  return (
    <Suspense fallback={<Skeleton className="h-[60vh] w-full" />}>
      <AbaAmostragemTela {...props} />
    </Suspense>
  );
}
