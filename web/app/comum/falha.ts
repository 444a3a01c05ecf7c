/**
 * A failure whose message is a pt-BR sentence written for the user: what the program's own
 * modules throw. Any other error (a library's, the engine's) is a fault whose text is never shown.
 */
export class Falha extends Error {}
