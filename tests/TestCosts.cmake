# The tests that take longest, each with about its seconds on two cores. ctest -j starts the costliest
# first; without this a fresh build folder (no Testing/Temporary/CTestCostData.txt yet) starts them in
# the order they are listed, and the last long one started leaves a core idle at the end. A name that
# no longer exists is passed over. A new test of more than a few seconds belongs here.
set_tests_properties(
  SambaDifferential.EveryParameterPrintsAsTestparmPrintsIt
  PROPERTIES COST 120)
set_tests_properties(
  SambaTableTest.SetChangesWhatSambaReadsAndOnlyTheIntendedLines
  EveryParameterTest.SetSucceedsExactlyWhereSambaReadsTheValue
  PROPERTIES COST 50)
set_tests_properties(
  SambaDifferential.ShowReadsEveryShareAsTestparmDoes
  PROPERTIES COST 35)
set_tests_properties(
  SavePathTest.TwoConcurrentSetsNeverLoseAChange
  KillTest.AKillDuringTheCopyOutLeavesTheOldOrTheNewFileWhole
  PROPERTIES COST 18)
set_tests_properties(
  OneSectionRead.ShowAndGetPrintWhatTheWholeFileGives
  HelperRaceTest.TheTargetSwappedInASubfolderTheUserMayWrite
  HelperRaceTest.AWriterThatIgnoresTheLockIsNotOverwrittenUnseen
  SharedFolderRace.TheTargetSwappedWithALinkToRootsFile
  SharedFolderRace.AFolderOnTheWaySwappedWithALinkToRootsFolder
  SaveLockTest.RunsThroughALinkThatChangesNeverWaitForEachOther
  WindowLeftovers.TheNextStartRemovesWhatAKilledWindowLeftAndNothingElse
  PROPERTIES COST 8)
