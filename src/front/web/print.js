// Linked before the program (--pre-js): the developer log's terminal lines ("[warning] ...",
// "[error] ...") go to the console at their own level; the program's other output as it is.
Module.printErr = Module.printErr || ((line) => {
  if (line.startsWith('[error]')) console.error(line);
  else if (line.startsWith('[warning]')) console.warn(line);
  else console.info(line);
});
Module.print = Module.print || ((line) => console.log(line));
