/* A library with a call to a function no library defines: opened with
   binding at open it is refused, with binding on first call it opens and its
   other functions work. */
int velmora_fixture_nowhere(void);

int velmora_fixture_answer(void) { return 42; }

int velmora_fixture_unresolved(void) { return velmora_fixture_nowhere(); }
