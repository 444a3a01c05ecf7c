// Stands in for optional packages of the PDF library that the reports never load.
export default undefined;
