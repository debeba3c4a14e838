// Tests of this part of the program land with it.
