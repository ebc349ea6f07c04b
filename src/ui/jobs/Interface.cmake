# The headers of jobs that the other folders of src/ui may include; the rest are its own.
set(ui_interface
  BackgroundJob.h
  WaitWhileBusy.h
)
