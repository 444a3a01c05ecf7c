// Addresses of the brand images among the built assets (the build renders them from their drawings).
import logo from "./marca/gerado/logo-lavrinox.png";
import fundoLogin from "./marca/gerado/campo-login.jpg";

export const urlLogo: string = logo;
export const urlFundoLogin: string = fundoLogin;
