# Unloading the namespace also unloads the shared library, so that a
# reinstall in the same session loads the new code.
.onUnload <- function(libpath) library.dynam.unload("quorvel", libpath)
