maxLE <- function(x, y) .Call(C_maxLE, x, y)
