// Addresses of the brand images among the built assets (the build renders them from their drawings).
export const urlLogo: string = new URL("./marca/gerado/logo-lavrinox.png", import.meta.url).href;
export const urlFundoLogin: string = new URL("./marca/gerado/campo-login.jpg", import.meta.url).href;
