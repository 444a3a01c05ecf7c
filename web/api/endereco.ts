import { enderecosBuild } from "../app/enderecosBuild";

/** Base address of the service, fixed at build time. */
export const BASE_SERVICO: string = enderecosBuild(import.meta.env as Record<string, string | undefined>).servico;

export const ENDERECO_SERVICO = BASE_SERVICO + "/trpc";
