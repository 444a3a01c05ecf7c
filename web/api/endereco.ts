const BASE_PADRAO = "http://127.0.0.1:7431";

/** Base address of the service, fixed at build time. */
export const BASE_SERVICO: string = (import.meta.env.LAVRINOX_ENDERECO_SERVICO as string | undefined) || BASE_PADRAO;

export const ENDERECO_SERVICO = BASE_SERVICO.replace(/\/+$/, "") + "/trpc";
