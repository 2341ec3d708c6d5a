select l1.EmployeeID from Log l1 inner join Log l2 on l2.DateTime between DateAdd(ss,-3,l1.DateTime) and DateAdd(ss,5,l1.DateTime) where CAST(:DateS AS DATETIME2) < l1.DateTime -- c
